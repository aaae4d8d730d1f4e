// One QApplication for every test of the binary, on Qt's offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Must come before the QApplication is built, because Qt picks its platform plugin then; a
        // non-empty setting is kept.
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        // QApplication keeps referring to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "controls-test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// googletest takes ownership of the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace
