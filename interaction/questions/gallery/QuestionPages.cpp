// Gallery pages of the questions page (both presentations, with entries and
// answers) and of the question dialog in its two modes.
#include "CAnswerQuestDlg.h"
#include "CQuestionDlg.h"
#include "GalleryRegistry.h"

#include <QTextEdit>

namespace {

// Fills the windows with fixed messages and hands each finished window to the gallery context as a
// named shot. Message gives questions and answers the same object shape; the callers tell them
// apart by question_id, which is 0 for a question and the question's own id for an answer.
// FillPage puts both kinds into a page, and the dialog page needs no messages because it types
// straight into the boxes.
AMFVariant Message(int id, int questionId, const char* name, const QString& text, const char* flag)
{
    AMFVariant message = AMFVariant::MakeObject();
    message["id"] = id;
    message["question_id"] = questionId;
    message["buddy_id"] = 7u;
    message["name"] = name;
    message["message"] = text.toStdString();
    message["flag"] = flag;
    return message;
}

void FillPage(CAnswerQuestDlg& page, GalleryContext& context)
{
    // The board reports Clear all as enabled just while chairman mode is on.
    page.SetChairmanMode(true);
    page.AddQuestion(Message(1, 0, "Bea", context.Text(QStringLiteral("Is the room booked for the whole afternoon, "
                                                                       "or only until four o'clock?"),
                                                        QStringLiteral("会议室整个下午都预订了吗？")),
                             "22"));
    // Flag "11" is answered by voice and pushed, against "22" for neither above; the answer's
    // question_id 2 ties it to this question.
    page.AddQuestionAndAnswer(Message(2, 0, "Cid", context.Text(QStringLiteral("Where are the slides?"),
                                                                QStringLiteral("幻灯片在哪里？")),
                                      "11"),
                              Message(3, 2, "Test", context.Text(QStringLiteral("On the file transfer page."),
                                                                 QStringLiteral("在文件传输页面。")),
                                      "21"));
}

} // namespace

GALLERY_PAGE("page-questions")
{
    // A new page for each product type keeps the entries of one shot out of the next; the shots
    // are named product1 and product0.
    for (int productType : {1, 0}) {
        CAnswerQuestDlg page(nullptr, productType);
        page.Create(nullptr, false);
        page.resize(640, 320);
        page.show();
        FillPage(page, context);
        context.Shot(QStringLiteral("product%1").arg(productType), page);
    }
}

GALLERY_PAGE("dialog-question")
{
    CQuestionDlg ask;
    ask.SetMode(false, QString());
    ask.Create(nullptr, false);
    ask.InputBox()->setPlainText(context.Text(QStringLiteral("When does the second part start?"),
                                              QStringLiteral("第二部分什么时候开始？")));
    context.Shot(QStringLiteral("ask"), ask);
    CQuestionDlg answer;
    // The prompt has the "<name> : question" form that QABoard::SelectedPrompt gives.
    answer.SetMode(true, context.Text(QStringLiteral("<Bea> : Is the room booked for the whole afternoon?"),
                                      QStringLiteral("<Bea> : 会议室整个下午都预订了吗？")));
    answer.Create(nullptr, false);
    answer.InputBox()->setPlainText(context.Text(QStringLiteral("Yes, until six."), QStringLiteral("是的，到六点。")));
    context.Shot(QStringLiteral("answer"), answer);
}
