// One QApplication for every test of the binary, on Qt's offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A platform already chosen in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "window-test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

} // namespace
