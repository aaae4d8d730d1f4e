#pragma once
// The video panel's windows in display order and its main-video state, apart
// from any widget so the rules run in tests without windows. Window is any
// type with GetVideo(int* userId, int* videoIndex) and IsMainVideo(); the
// list borrows the pointers (the panel owns the windows). Null entries are
// skipped by every walk.

#include <cstddef>
#include <functional>
#include <vector>

template <class Window>
class VideoWindowList
{
public:
    int Count() const { return static_cast<int>(m_windows.size()); }
    // Null outside 0 .. Count() - 1.
    Window* At(int position) const
    {
        if (position < 0 || position >= Count())
            return nullptr;
        return m_windows[static_cast<size_t>(position)];
    }
    const std::vector<Window*>& Windows() const { return m_windows; }

    void Append(Window* window) { m_windows.push_back(window); }

    // The first window of the pair in list order, or null.
    Window* Find(int userId, int videoIndex) const
    {
        for (Window* window : m_windows)
            if (Matches(window, userId, videoIndex))
                return window;
        return nullptr;
    }

    // Takes the first window of the pair out of the list and hands it back
    // (null when none matched). Removing the main window ends main-video mode.
    Window* Remove(int userId, int videoIndex)
    {
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
            Window* window = *it;
            if (!Matches(window, userId, videoIndex))
                continue;
            if (window->IsMainVideo())
                EndMainVideo();
            m_windows.erase(it);
            return window;
        }
        return nullptr;
    }

    // A window asked to become the main video (or to stop being it).
    // toggleFirst flips the first window's own main state; that raises the
    // window's request again and re-enters here for the old pair. Returns
    // whether the panel must be laid out again.
    bool SetMainVideo(int userId, int videoIndex, const std::function<void(Window*)>& toggleFirst)
    {
        if (Count() == 1)
            return false;
        Window* first = At(0);
        if (!first)
            return false;
        if (userId == m_nMainUserID && videoIndex == m_nMainVideoIndex) {
            EndMainVideo();
            return true;
        }
        int firstUser = 0;
        int firstIndex = 0;
        first->GetVideo(&firstUser, &firstIndex);
        if (m_nMainUserID == firstUser && m_nMainVideoIndex == firstIndex && toggleFirst)
            toggleFirst(first);
        m_bMainVideo = true;
        m_nMainUserID = userId;
        m_nMainVideoIndex = videoIndex;
        for (size_t i = 0; i < m_windows.size(); ++i) {
            if (Matches(m_windows[i], userId, videoIndex)) {
                // It goes first; the window that was first when this call
                // began takes its place (the nested call does not reorder).
                m_windows[0] = m_windows[i];
                m_windows[i] = first;
            }
        }
        return true;
    }

    void EndMainVideo()
    {
        m_bMainVideo = false;
        m_nMainUserID = -1;
        m_nMainVideoIndex = -1;
    }

    bool IsMainVideoMode() const { return m_bMainVideo; }
    int MainUserID() const { return m_nMainUserID; }

private:
    static bool Matches(Window* window, int userId, int videoIndex)
    {
        if (!window)
            return false;
        int user = 0;
        int index = 0;
        window->GetVideo(&user, &index);
        return user == userId && index == videoIndex;
    }

    std::vector<Window*> m_windows;
    bool m_bMainVideo = false;
    int m_nMainUserID = -1;
    int m_nMainVideoIndex = -1;
};
