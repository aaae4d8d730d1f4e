#include "CMyVideoDlg.h"

#include "IMeetingCore.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const DialogTemplate kTemplate{CMyVideoDlg::IDD, 160, 120, "MS Shell Dlg", 9, {}};

} // namespace

CMyVideoDlg::CMyVideoDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent)
{
    // The bridge exists from the start: the main dialog hands it to the media
    // client as soon as the tile is added.
    m_pBridge = std::make_unique<MediaWindowBridge>(this, this, core.MediaClient());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMyVideoDlg::~CMyVideoDlg()
{
    // Detach from the media client before anything else of the window goes.
    m_pBridge.reset();
}

bool CMyVideoDlg::OnInitDialog()
{
    return true;
}

void CMyVideoDlg::SetPicture(const QString& path)
{
    // The bridge paints its last frame over the window until it is cleared:
    // a picture takes the window from the stream that showed there.
    if (!path.isEmpty() && m_pBridge)
        m_pBridge->ClearVideo();
    m_Picture.SetPath(path);
    m_rcPicture = QRect();
    update();
}

void CMyVideoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_Picture.IsEmpty())
        return;
    const QImage& image = m_Picture.ImageFor(size());
    if (image.isNull()) {
        m_rcPicture = QRect();
        return;
    }
    const QSize source = m_Picture.SourceSize();
    m_rcPicture = StillPicture::FitPictureRect(source.width(), source.height(), width(), height());
    if (m_rcPicture.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_rcPicture, image);
}

void CMyVideoDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && parentWidget())
        PostMessage(parentWidget(), WM_VIDEO_CONTEXTMENU, 0, 0);
    CDialogBase::mouseReleaseEvent(event);
}
