#pragma once
// The animated-picture control: shows one picture file and plays its frames
// at the delays the file gives, one thread per animated picture. Always
// windowed; the container asks it to repaint (DrawGIF) and the drawing shows
// the frame that is current then.

#include "FrameAnimator.h"
#include "IFerloObject.h"
#include "OleControl.h"
#include "PictureFrames.h"

#include <atomic>
#include <memory>

class CFerloObject final : public OleControl, public IFerloObject
{
public:
    // The class factory's create function.
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv);

    // The frames' clock; tests hand in their own.
    explicit CFerloObject(AnimationClock& clock = SteadyAnimationClock::Instance());

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeInfoCount(unsigned* count) override;
    HRESULT GetTypeInfo(unsigned index, LCID lcid, void** typeInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, const char16_t* const* names, unsigned count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   void* exceptionInfo, unsigned* argumentError) override;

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
    ~CFerloObject();
    bool Animated() const { return m_picture.Animated(); }

    AnimationClock& m_clock;
    std::atomic<ULONG> m_refs{0};
    PictureFrames m_picture;
    std::unique_ptr<FrameAnimator> m_animator;
    VARIANT_BOOL m_bPaused = VARIANT_FALSE;
};
