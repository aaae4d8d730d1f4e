#pragma once
// The meeting information page of the data area (template 216): the
// meeting's theme, information, speaker and agenda as three headed blocks in
// a scrolling container.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <string>

class CQAWnd;
class CQAWndDlg;

class CMeetingInforDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 216;
    static constexpr int kBackgroundPicture = 50005;
    static constexpr int kInfoPicture = 50006;
    static constexpr int kSpeakerPicture = 50007;
    static constexpr int kAgendaPicture = 50008;

    explicit CMeetingInforDlg(QWidget* parent = nullptr);
    ~CMeetingInforDlg() override;

    // Meeting information, speaker information, schedule and meeting name (UTF-8).
    void SetMeetingInfo(std::string meetingInfo, std::string speakerInfo, std::string scheduleInfo,
                        std::string meetingName);
    void ApplyLanguage() override;
    void RecalcLayout();

    CQAWndDlg* Container() const { return m_pContainer.get(); }
    // The information, speaker and agenda blocks; null until the first SetMeetingInfo.
    CQAWnd* InfoBlock() const { return m_pInfoWnd.get(); }
    CQAWnd* SpeakerBlock() const { return m_pSpeakerWnd.get(); }
    CQAWnd* AgendaBlock() const { return m_pAgendaWnd.get(); }
    const QImage& Picture(int id) const;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    // Enter and Escape close nothing: the page is part of the data area.
    void OnOK() override {}
    void OnCancel() override {}

private:
    std::unique_ptr<CQAWnd> CreateBlock(int height);

    CEvaLayout m_Layout;
    CEva m_Eva;
    std::string m_strMeetingInfo;
    std::string m_strSpeakerInfo;
    std::string m_strScheduleInfo;
    std::string m_strMeetingName;
    std::unique_ptr<CQAWndDlg> m_pContainer;
    std::array<QImage, 4> m_pictures; // 50005-50008
    // Declared after the container: destroyed before it.
    std::unique_ptr<CQAWnd> m_pInfoWnd;
    std::unique_ptr<CQAWnd> m_pSpeakerWnd;
    std::unique_ptr<CQAWnd> m_pAgendaWnd;
};
