#pragma once
// Where the test pattern's "lens" points: MoveCamera's codes steer it as a
// pan-tilt-zoom camera would (1 up, 2 down, 3 left, 4 right, 5 far = zoom
// out, 6 near = zoom in, anything else stops), one step a rendered frame,
// so a viewer sees the camera respond without any hardware. The view never
// leaves the pattern: zoom 1-4, the centre kept where the picture fits.

class TestPatternView
{
public:
    static constexpr double kMaxZoom = 4.0;
    static constexpr double kPanStep = 0.02;  // of the pattern's size, a frame
    static constexpr double kZoomStep = 1.05; // a frame

    void Move(int code);
    // One frame of the current motion.
    void Step();
    double Zoom() const { return m_zoom; }
    double CenterX() const { return m_centerX; }
    double CenterY() const { return m_centerY; }
    bool IsMoving() const { return m_motion != 0; }

private:
    void Clamp();

    int m_motion = 0; // a move code, 0 still
    double m_zoom = 1.0;
    double m_centerX = 0.5;
    double m_centerY = 0.5;
};
