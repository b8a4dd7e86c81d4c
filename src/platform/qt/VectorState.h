#pragma once
// Qt's raster painting (its AVX2 fill and blend routines) can return with the upper halves of
// the vector registers still marked in use. Until something clears that state, every SSE
// instruction in the pixel loops that follow on the same thread carries a false dependency on
// those halves, which on current processors makes a filter run up to twice as slow (Despeckle
// More on a 24-megapixel photo: 0.8 s instead of 0.4 s). The window code clears the state
// where pixel work can follow painting: before every event the application delivers, after the
// window's own synchronous repaints and after letting pending events run.
namespace vectorstate {

// Marks the upper halves of the vector registers unused (VZEROUPPER) where the processor has
// them; nothing elsewhere. Cheap enough to call after every paint.
void ClearUpper();

}  // namespace vectorstate
