// The questions page's rules fed with what peers and the web service send:
// a sequence of AMF0 values, each taken by the first byte of the input as one
// of the page's inputs (a relayed question, an answer, a list reply, a voice
// mark, an assignment, a publish, a clear, a right or mode change, a menu
// command), in any order. Nothing may fault, and the shown entries must
// always match the store.
#include "AMFVariant.h"
#include "QABoard.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t productType = data[0] % 3;
    const uint8_t* order = data + 1;
    const size_t orderSize = size > 9 ? 8 : size - 1;
    std::vector<AMFVariant> values;
    if (!AMFVariant::DecodeAMF0Sequence(data + 1 + orderSize, size - 1 - orderSize, values))
        return 0;
    QABoard board(nullptr, productType);
    board.SetLocalUser(7, "Ann");
    constexpr int kCommands[] = {QABoard::ID_QA_PUBLISH, QABoard::ID_QA_PUSH, QABoard::ID_QA_VOICE, QABoard::ID_QA_DELETE};
    for (size_t i = 0; i < values.size(); ++i) {
        const AMFVariant& value = values[i];
        switch (order[i % orderSize] % 12) {
        case 0: board.AddQuestion(value); break;
        case 1: board.AddReceivedQuestion(value); break;
        case 2: board.AddAnswer(value); break;
        case 3:
            board.AddQuestion(value[0u]);
            board.AddAnswer(value[1u]);
            break;
        case 4: board.LoadQAList(value); break;
        case 5: board.OnVoiceResponse(value); break;
        case 6: board.OnAssignUser(value); break;
        case 7: board.SetPublished(value["id"].AsInt(), value["m_isPublished"].AsBool()); break;
        case 8: board.ClearQA(value.AsUInt()); break;
        case 9:
            board.SetChairmanMode(value["chairman"].AsBool());
            board.OnControlStatusChanged(value["control"].AsInt());
            board.SetQARights(value["operate"].AsBool(), value["answer"].AsBool());
            break;
        case 10:
            if (board.PrepareMenu(value["id"].AsUInt())) {
                board.OnCommand(kCommands[value["command"].AsUInt() % 4]);
                board.Reply(QStringLiteral("x"));
                board.AssignAnswerer(value["user"].AsUInt());
            }
            break;
        default: board.ApplyFilter(value.AsInt()); break;
        }
        for (const QAViewItem& item : board.Shown()) {
            if (!board.Store().count(item.id) || item.LineCount() < 2)
                std::abort();
        }
    }
    board.ClearAll();
    return 0;
}
