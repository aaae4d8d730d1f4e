// Gallery page of the grid layout: the main meeting window's layout text with
// a labelled panel in each place.
#include "CEva.h"
#include "CEvaLayout.h"
#include "GalleryRegistry.h"

#include <QLabel>

#include <memory>
#include <vector>

GALLERY_PAGE("layout-main-window")
{
    QWidget dialog;
    dialog.resize(640, 420);
    const char* names[] = {"TopDlg", "UserListDlg", "UserDocDataSplitter", "DataDlg", "DataVideoPanelSplitter",
                           "VideoPanelDlg", "ExchangeAreaDlg", "BottomDlg", "DocListDlg"};
    CEvaLayout layout;
    int hue = 0;
    for (const char* name : names) {
        // A splitter is too narrow for its name; it shows it as a tool tip.
        const bool splitter = QByteArray(name).endsWith("Splitter");
        auto* panel = new QLabel(splitter ? QString() : QString::fromLatin1(name), &dialog);
        panel->setToolTip(QString::fromLatin1(name));
        panel->setAlignment(Qt::AlignCenter);
        panel->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #8090a0;")
                                 .arg(QColor::fromHsv(hue, 40, 240).name()));
        hue = (hue + 40) % 360;
        layout.AddWidget(name, panel);
    }
    CEva eva;
    eva.AddRow("EvaLayout,0,0,0,0");
    eva.AddRow(" zzz,160,2,X,2,160,");
    eva.AddRow(" 33,  TopDlg,-,-,-,-,");
    eva.AddRow(" X,  UserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,");
    eva.AddRow(" X, +,+,+,+,ExchangeAreaDlg,");
    eva.AddRow(" 30, BottomDlg,-,-,-,-,");
    layout.SetLayout(eva);
    dialog.show();
    layout.DoLayout(dialog.width(), dialog.height());
    context.Shot(QStringLiteral("640x420"), dialog);
    dialog.resize(900, 560);
    layout.DoLayout(dialog.width(), dialog.height());
    context.Shot(QStringLiteral("900x560"), dialog);
}
