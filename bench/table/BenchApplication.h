#pragma once

// For benchmark programs whose benchmarks need Qt's widgets. This library's
// main() makes the application (offscreen platform) before any benchmark
// runs, and once they have run it ends what the benchmarks kept (newest
// first) and then the application, before main returns.
//
// Why not a static: an application left to a static's destructor ends during
// the exit handlers, after Qt's own lazily made globals (the current GL
// context's thread storage) are gone; the browser engine's clean-up that runs
// in the application's destructor then crashes the program after its last
// figure.

#include <QApplication>

#include <functional>
#include <memory>

namespace BenchApplication {

// The program's application; made by main().
QApplication& Get();

// Runs `end` after the last benchmark, before the application ends.
void AtEnd(std::function<void()> end);

// Keeps `object` (a window, a fixture holding widgets) until the benchmarks
// are done and ends it before the application.
template <typename T>
T& Keep(std::unique_ptr<T> object)
{
    T& kept = *object;
    AtEnd([held = std::shared_ptr<T>(std::move(object))]() mutable { held.reset(); });
    return kept;
}

} // namespace BenchApplication
