// 1,000 questions with three answers of about 200 characters each loaded into
// the questions page (LoadQAList: every entry created, its lines wrapped and
// the entries stacked), beside QTextLayout wrapping the same texts to the
// same width in the same run (goal: within 3x). Offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/questions_wrap_bench

#include "BenchRow.h"
#include "CAnswerQuestDlg.h"
#include "CQAWnd.h"
#include "CQAWndDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The reference benchmark builds its texts from the same two counts, so changing either one
// changes both sides alike. One load is 1000 questions and 3000 answers, 4000 list items in all.
constexpr int kQuestions = 1000;
constexpr int kAnswers = 3;
constexpr int kPageWidth = 640;

QApplication* App()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so all three
    // are static. The application is created on the first call and never deleted.
    static int argc = 1;
    static char name[] = "questions_wrap_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Builds a text by stepping three words at a time through the table of 16, which reaches every
// word before repeating; seed 0 begins "the is six are". It stops after the first word that brings
// the length to 200 or more. Seeds 16 apart give the same text.
std::string Text(int seed)
{
    static const char* const kWords[] = {"the", "meeting", "room", "is", "booked", "until", "six", "and", "slides",
                                         "are", "on", "file", "transfer", "page", "question", "answer"};
    std::string text;
    for (int i = 0; text.size() < 200; ++i)
        text += std::string(kWords[(seed * 7 + i * 3) % 16]) + ' ';
    return text;
}

// Ids run on through questions and answers, and a question goes in before its answers. Question q
// gets 4q + 1: for q = 1 that is "5", and its answers are "6", "7" and "8" with question_id "5". A
// question itself carries question_id "0".
AMFVariant List()
{
    AMFVariant list = AMFVariant::MakeArray();
    int id = 1;
    for (int q = 0; q < kQuestions; ++q) {
        const int questionId = id++;
        AMFVariant question = AMFVariant::MakeObject();
        question["id"] = std::to_string(questionId);
        question["question_id"] = "0";
        question["name"] = "Bea";
        question["message"] = Text(q);
        question["flag"] = "21";
        list.PushToArray(question);
        for (int a = 0; a < kAnswers; ++a) {
            AMFVariant answer = AMFVariant::MakeObject();
            answer["id"] = std::to_string(id++);
            answer["question_id"] = std::to_string(questionId);
            answer["name"] = "Test";
            // The reference has to use this same seed, q + a + 1, or the two sides would wrap
            // different texts.
            answer["message"] = Text(q + a + 1);
            answer["flag"] = "21";
            list.PushToArray(answer);
        }
    }
    return list;
}

void BM_LoadQAList(benchmark::State& state)
{
    App();
    const AMFVariant list = List();
    CAnswerQuestDlg page(nullptr, 1);
    page.Create(nullptr, false);
    page.resize(kPageWidth, 480);
    page.SetChairmanMode(true);
    for (auto _ : state) {
        page.LoadQAList(list);
        benchmark::DoNotOptimize(page.EntryCount());
    }
    state.SetItemsProcessed(state.iterations() * kQuestions);
    // What was laid out: every entry, its lines wrapped (about 3 lines each at this width).
    state.counters["entries"] = static_cast<double>(page.EntryCount());
    state.counters["lastEntryHeight"] = page.Container()->Entries().empty() ? 0 : page.Container()->Entries().back()->GetHeight();
}

// The same texts (header, question, answers) laid out by Qt to the width
// an entry's lines get.
void BM_QTextLayoutSameTexts(benchmark::State& state)
{
    App();
    CAnswerQuestDlg page(nullptr, 1);
    page.Create(nullptr, false);
    page.resize(kPageWidth, 480);
    // The deductions come to 60 pixels, so a client width of 640 would leave 580. The container is
    // asked only after the page has been created and resized.
    const int width = page.Container()->ClientWidth() - 4 - 20 - 16 - 20;
    std::vector<QString> texts;
    for (int q = 0; q < kQuestions; ++q) {
        texts.push_back(QStringLiteral("%1 . sent").arg(q + 1));
        texts.push_back(QStringLiteral("<Bea> : ") + QString::fromStdString(Text(q)));
        for (int a = 0; a < kAnswers; ++a)
            texts.push_back(QStringLiteral("<Test> : ") + QString::fromStdString(Text(q + a + 1)));
    }
    const QFont font = page.font();
    for (auto _ : state) {
        int lines = 0;
        for (const QString& text : texts) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            // The width must be set before the next createLine, because it decides how much text
            // the line takes and so where the next one starts. An invalid line means the text is
            // used up.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ++lines;
            }
            layout.endLayout();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kQuestions);
}

} // namespace

// Iterations and UseRealTime add "/iterations:3/real_time" to the benchmark's name, and the row
// below looks it up by that full name.
BENCHMARK(BM_LoadQAList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QTextLayoutSameTexts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

TESSALY_BENCH_ROW("1,000 questions with three 200-character answers loaded into the questions page, against "
                  "QTextLayout wrapping the same texts",
                  "BM_LoadQAList/iterations:3/real_time", "BM_QTextLayoutSameTexts/iterations:3/real_time",
                  "real_time", "ours/ref", "<= 3");
