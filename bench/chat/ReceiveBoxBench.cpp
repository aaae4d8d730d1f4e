// The chat pane's receive box: 20,000 formatted lines through InsertMessage
// (header, the sender's format, the text paragraph; the 10,000-paragraph cap
// reached halfway) against QTextEdit::append of the same plain text in the
// same run (goal: under 3x the time). The box's paragraphs after the run, and
// the heap in use at line 10,000 and at line 20,000, show that its memory
// stays flat once capped (the plain box, uncapped, grows).
//   QT_QPA_PLATFORM=offscreen build/bench/chat_receive_box_bench

#include "BenchRow.h"
#include "CMyRichEditCtrl.h"
#include "CTextAreaDlg.h"
#include "ChatFormatText.h"

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int kLines = 20000;
constexpr int kHalf = kLines / 2;

double HeapInUse()
{
    return static_cast<double>(mallinfo2().uordblks);
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

AMFVariant Line(int i)
{
    CHARFORMAT2W format = ChatFormatText::DefaultSendFormat();
    format.dwEffects = CFE_BOLD;
    format.crTextColor = RGB(200, 0, 0);
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = "Ann";
    record["message"] = "line " + std::to_string(i) + " of the meeting's chat, see www.example.org";
    record["messageformat"] = ChatFormatText::Write(format).toStdString();
    record["messagetype"] = 0;
    record["meetbuddyID"] = 5;
    return record;
}

void BM_ReceiveBoxInsertMessage(benchmark::State& state)
{
    App();
    std::vector<AMFVariant> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back(Line(i));
    for (auto _ : state) {
        CTextAreaDlg pane;
        pane.Create(nullptr, false);
        double half = 0;
        for (int i = 0; i < kLines; ++i) {
            if (i == kHalf)
                half = HeapInUse();
            pane.InsertMessage(lines[static_cast<size_t>(i)]);
        }
        state.counters["heap_growth_second_half_kb"] = (HeapInUse() - half) / 1024;
        state.counters["paragraphs"] = pane.ReceiveBox()->document()->blockCount();
        state.counters["characters"] = pane.ReceiveBox()->document()->characterCount();
    }
}

void BM_PlainAppend(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        QTextEdit edit;
        double half = 0;
        for (int i = 0; i < kLines; ++i) {
            if (i == kHalf)
                half = HeapInUse();
            edit.append(QStringLiteral("Ann: line %1 of the meeting's chat, see www.example.org").arg(i));
        }
        state.counters["heap_growth_second_half_kb"] = (HeapInUse() - half) / 1024;
        state.counters["paragraphs"] = edit.document()->blockCount();
        state.counters["characters"] = edit.document()->characterCount();
    }
}

} // namespace

BENCHMARK(BM_ReceiveBoxInsertMessage)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAppend)->Iterations(2)->Unit(benchmark::kMillisecond);

TESSALY_BENCH_ROW("20,000 formatted chat lines into the receive box, against QTextEdit::append of the same text",
                  "BM_ReceiveBoxInsertMessage/iterations:2", "BM_PlainAppend/iterations:2", "real_time", "ours/ref",
                  "< 3");
