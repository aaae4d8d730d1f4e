/*
 * Turns one line of JSON into a HostStep, or explains why the line is no step. The step's name is
 * looked up in a table to get its kind, the fields common to all steps are read leniently, and a
 * switch then insists on what that kind needs. Nothing is carried out here. Fields that a line
 * leaves out and that have no default here keep what the caller's step already held, so each line
 * should be given a fresh HostStep.
 */
#include "HostSteps.h"

#include <QColor>
#include <QJsonDocument>
#include <QJsonParseError>

#include <array>

namespace {

struct StepName
{
    const char* name;
    HostStep::Kind kind;
};

// The names are matched exactly, including case. A new kind needs a row here to be reachable from
// the input, and a case in ParseHostStep if it has required fields.
constexpr std::array kStepNames = {
    StepName{"press", HostStep::Kind::Press},        StepName{"fill", HostStep::Kind::Fill},
    StepName{"menu", HostStep::Kind::Menu},          StepName{"sysmenu", HostStep::Kind::SysMenu},
    StepName{"end-dialog", HostStep::Kind::EndDialog}, StepName{"answer-boxes", HostStep::Kind::AnswerBoxes},
    StepName{"wait", HostStep::Kind::Wait},          StepName{"state", HostStep::Kind::State},
    StepName{"exit", HostStep::Kind::Exit},          StepName{"leave", HostStep::Kind::Leave},
    StepName{"select-user", HostStep::Kind::SelectUser},
    StepName{"check", HostStep::Kind::Check},
    StepName{"ask", HostStep::Kind::Ask},
    StepName{"share", HostStep::Kind::Share},
    StepName{"give-control", HostStep::Kind::GiveControl},
    StepName{"view-click", HostStep::Kind::ViewClick},
    StepName{"grab", HostStep::Kind::Grab},
    StepName{"look", HostStep::Kind::Look},
    StepName{"qa-select", HostStep::Kind::QaSelect},
    StepName{"qa-assign", HostStep::Kind::QaAssign},
    StepName{"vote-row", HostStep::Kind::VoteRow},
    StepName{"vote-option", HostStep::Kind::VoteOption},
    StepName{"choose-file", HostStep::Kind::ChooseFile},
    StepName{"upload-document", HostStep::Kind::UploadDocument},
    StepName{"cut-screen", HostStep::Kind::CutScreen},
    StepName{"format", HostStep::Kind::Format},
    StepName{"upload", HostStep::Kind::Upload},
    StepName{"download", HostStep::Kind::Download},
    StepName{"delete-upload", HostStep::Kind::DeleteUpload},
    StepName{"media-open", HostStep::Kind::MediaOpen},
    StepName{"vod-start", HostStep::Kind::VodStart},
};

// Control ids, commands and results are whole numbers in int's range.
bool ReadInt(const QJsonObject& object, const char* key, int* out)
{
    // A missing key or a number written as text is not a double and fails. A fraction fails
    // because the cast drops its decimals: 2.5 becomes 2, which is not equal. Negative numbers
    // fail too, while 0 and 1070 pass. *out is written only on success.
    const QJsonValue value = object.value(QLatin1String(key));
    const double number = value.toDouble(-1.0);
    if (!value.isDouble() || number != static_cast<double>(static_cast<long long>(number)) || number < 0
        || number > 2147483647.0)
        return false;
    *out = static_cast<int>(number);
    return true;
}

} // namespace

bool ParseHostStep(const QByteArray& line, HostStep* step, QString* error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // Valid JSON that is not an object, such as an array, is refused here as well.
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object: ") + parseError.errorString();
        return false;
    }
    const QJsonObject object = document.object();
    // A missing or non-string "step" gives an empty name, which matches no row and ends as an
    // unknown step.
    const QString name = object.value(QLatin1String("step")).toString();
    bool known = false;
    for (const StepName& entry : kStepNames) {
        if (name == QLatin1String(entry.name)) {
            step->kind = entry.kind;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("unknown step: ") + name;
        return false;
    }
    // Only the panel has a default of its own. An absent text or key becomes an empty string and
    // an absent value stays undefined; the checks below rely on that to tell whether they were
    // given.
    step->panel = object.value(QLatin1String("panel")).toString(QStringLiteral("main"));
    step->text = object.value(QLatin1String("text")).toString();
    step->key = object.value(QLatin1String("key")).toString();
    step->value = object.value(QLatin1String("value"));
    // Optional: without it the step keeps its preset limit of 20000 ms. When present it must be
    // valid, so a typing mistake is reported instead of quietly using the preset.
    if (object.contains(QLatin1String("timeoutMs")) && !ReadInt(object, "timeoutMs", &step->timeoutMs)) {
        *error = QStringLiteral("timeoutMs is not a count of milliseconds");
        return false;
    }
    using Kind = HostStep::Kind;
    // From here on the step is already partly filled, so a caller must not use it after a false
    // return.
    switch (step->kind) {
    case Kind::Press:
    case Kind::Fill:
    case Kind::SelectUser:
    case Kind::QaAssign:
    case Kind::VoteRow:
    case Kind::VoteOption:
    case Kind::VodStart:
        // Zero is accepted, which "vod-start" needs because its id is a row and may be 0.
        if (!ReadInt(object, "id", &step->id)) {
            *error = QStringLiteral("a control id is needed");
            return false;
        }
        break;
    case Kind::Menu:
    case Kind::SysMenu:
        // The command goes into the same id field that other kinds use for a control, so whoever
        // reads it has to look at the kind first.
        if (!ReadInt(object, "command", &step->id)) {
            *error = QStringLiteral("a command is needed");
            return false;
        }
        break;
    case Kind::EndDialog:
    case Kind::AnswerBoxes:
        // The dialog result shares the id field as well; 1 and 6 are typical values.
        if (!ReadInt(object, "result", &step->id)) {
            *error = QStringLiteral("a result is needed");
            return false;
        }
        break;
    case Kind::Wait:
        // Only a value that is absent is refused. An explicit JSON null is not undefined, so it is
        // possible to wait for null.
        if (step->key.isEmpty() || step->value.isUndefined()) {
            *error = QStringLiteral("wait needs a key and a value");
            return false;
        }
        break;
    case Kind::Check:
        // The text holds the row key to look for, so it may not be empty, while column 0 is a
        // valid choice.
        if (!ReadInt(object, "id", &step->id) || !ReadInt(object, "column", &step->column) || step->text.isEmpty()) {
            *error = QStringLiteral("check needs a list id, a row key and a column");
            return false;
        }
        break;
    case Kind::Share:
        // ReadInt has already ruled out negative kinds, so only the upper bound is left to test.
        // The window id may be left out, but one that is given has to be valid.
        if (!ReadInt(object, "kind", &step->shareKind) || step->shareKind > 2
            || (object.contains(QLatin1String("id")) && !ReadInt(object, "id", &step->id))) {
            *error = QStringLiteral("share needs a kind 0-2 and may name a window");
            return false;
        }
        break;
    case Kind::GiveControl:
        // Unlike the other ids, 0 is refused here, as it does not name a participant.
        if (!ReadInt(object, "id", &step->id) || step->id == 0) {
            *error = QStringLiteral("give-control needs a participant id");
            return false;
        }
        break;
    case Kind::ViewClick:
    case Kind::Look:
        // Both coordinates are required and may be 0, so the top left corner of the picture can be
        // named.
        if (!ReadInt(object, "x", &step->x) || !ReadInt(object, "y", &step->y)) {
            *error = QStringLiteral("view-click and look need a point");
            return false;
        }
        break;
    case Kind::Grab:
        if (step->text.isEmpty()) {
            *error = QStringLiteral("grab needs a file in text");
            return false;
        }
        break;
    case Kind::QaSelect:
        if (step->text.isEmpty()) {
            *error = QStringLiteral("qa-select needs the question's text");
            return false;
        }
        break;
    case Kind::ChooseFile:
        if (step->text.isEmpty()) {
            *error = QStringLiteral("choose-file needs a file in text");
            return false;
        }
        break;
    case Kind::UploadDocument:
        break;
    case Kind::CutScreen:
        // The rectangle has no defaults: all four numbers have to be given, and a negative one
        // fails like a missing one.
        if (!ReadInt(object, "x", &step->x) || !ReadInt(object, "y", &step->y) || !ReadInt(object, "width", &step->width)
            || !ReadInt(object, "height", &step->height)) {
            *error = QStringLiteral("cut-screen needs x, y, width and height");
            return false;
        }
        break;
    case Kind::Format:
        // The text may be any colour name Qt understands, such as "#ff0000". The font choices may
        // be left out, but a value that is not an object, null included, is refused.
        if (!QColor::isValidColorName(step->text) || (!step->value.isUndefined() && !step->value.isObject())) {
            *error = QStringLiteral("format needs a colour in text and may hold an object of font choices");
            return false;
        }
        break;
    case Kind::Upload:
        if (step->text.isEmpty()) {
            *error = QStringLiteral("upload needs a file in text");
            return false;
        }
        break;
    case Kind::Download:
        // The id is the row of the download list and the text is the path to save to; both are
        // needed.
        if (!ReadInt(object, "id", &step->id) || step->text.isEmpty()) {
            *error = QStringLiteral("download needs a row and a path");
            return false;
        }
        break;
    case Kind::DeleteUpload:
        if (!ReadInt(object, "id", &step->id)) {
            *error = QStringLiteral("delete-upload needs a row");
            return false;
        }
        break;
    case Kind::MediaOpen:
        if (step->text.isEmpty()) {
            *error = QStringLiteral("media-open needs a file in text");
            return false;
        }
        break;
    // These kinds need no fields of their own. For "ask" this means that an empty question passes
    // the parser too.
    case Kind::State:
    case Kind::Exit:
    case Kind::Leave:
    case Kind::Ask:
        break;
    }
    return true;
}
