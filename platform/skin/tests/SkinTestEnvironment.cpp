// One QApplication for every test of the binary (offscreen), with the skin
// built into the program folder loaded once.
#include "SkinKit.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class SkinTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "skin-test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        ASSERT_TRUE(dsLoadSkin(QStringLiteral("MeetingSkin.db"), 1)) << "set TESSALY_SKIN to the built MeetingSkin.db";
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SkinTestEnvironment);

} // namespace
