#include "JourneyFileDialog.h"

#include "Journey.h"

#include <QJsonArray>

::testing::AssertionResult AnswerFileDialog(JourneyParticipant& participant, const QString& title, const QString& path)
{
    if (!Journey::WaitUntil([&] { return participant.HasWindow(title); }, 10000))
        return ::testing::AssertionFailure() << "no file dialog \"" << title.toStdString() << "\"";
    participant.Raise(title);
    // Without a window manager the keys go to the window under the pointer. A
    // click on a label puts the pointer there and leaves the focus in the
    // name box, where the dialog puts it.
    QJsonArray label;
    if (!Journey::WaitUntil([&] {
            label = participant.Ask(QStringLiteral("where QFileDialog Look in"))[QStringLiteral("rect")].toArray();
            return label.size() == 4;
        }, 5000))
        return ::testing::AssertionFailure() << "the file dialog shows no \"Look in\" label";
    participant.ClickAt(QRect(label[0].toInt(), label[1].toInt(), label[2].toInt(), label[3].toInt()).center());
    participant.Type(path);
    // The first Enter may only close the name box's completion list.
    for (int press = 0; press < 3 && participant.HasWindow(title); ++press) {
        participant.Key("Return");
        Journey::WaitUntil([&] { return !participant.HasWindow(title); }, 2000);
    }
    if (participant.HasWindow(title))
        return ::testing::AssertionFailure() << "the file dialog stayed open";
    return ::testing::AssertionSuccess();
}
