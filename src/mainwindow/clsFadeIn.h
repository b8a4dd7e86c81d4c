#pragma once
// Prepares a pixel-by-pixel fade between a picture box and the main window's hidden picture
// `picHidden`: it works out the in-between colours of three steps, and draws none of them.
class PictureBox;

class clsFadeIn {
public:
    // Sizes `Source` like the main window's Image2 (whose stretch it turns off) and `Target`
    // like `Source`, puts Source's picture into picFadeIn, then computes the three steps from
    // each of Source's pixels to picHidden's where the two differ. Nothing is drawn.
    void FadeIn(PictureBox* Source, PictureBox* Target);

    // The colour `Step` steps of `Steps` on the way from Color1 to Color2 (0x00BBGGRR), each
    // channel counted in single precision and rounded half to even.
    static void BlendColor(long Color1, long Color2, long Step, long Steps, long& Result);
};
