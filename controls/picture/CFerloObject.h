#pragma once
// The animated-picture control: shows one picture file and plays its frames
// at the delays the file gives, one thread per animated picture. Always
// windowed; the container asks it to repaint (DrawGIF) and the drawing shows
// the frame that is current then.

#include "DualControl.h"
#include "FrameAnimator.h"
#include "IFerloObject.h"
#include "PictureFrames.h"

#include <memory>
#include <span>

class CFerloObject final : public DualControl<CFerloObject, IFerloObject>
{
public:
    // The frames' clock; tests hand in their own.
    explicit CFerloObject(AnimationClock& clock = SteadyAnimationClock::Instance());

    static constexpr const IID& InterfaceId() { return IID_IFerloObject; }
    static std::span<const DispatchEntry> Dispatch();

    HRESULT test() override;
    HRESULT SetNewSize(std::int32_t cx, std::int32_t cy) override;
    HRESULT LoadImage(BSTR FileName) override;
    HRESULT SetPause(VARIANT_BOOL pause) override;
    HRESULT DrawGIF() override;
    HRESULT IsAnimatedGIF(VARIANT_BOOL* Result) override;

    HRESULT OnDraw(QPainter& painter, const QRect& bounds) override;

    unsigned FrameIndex() const;
    bool HasAnimationThread() const { return m_animator != nullptr; }

private:
    ~CFerloObject() override;
    bool Animated() const { return m_picture.Animated(); }

    AnimationClock& m_clock;
    PictureFrames m_picture;
    std::unique_ptr<FrameAnimator> m_animator;
    VARIANT_BOOL m_bPaused = VARIANT_FALSE;
};
