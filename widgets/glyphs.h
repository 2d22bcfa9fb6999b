#pragma once
// Pictures the main window draws itself rather than loading from files.
#include <QImage>

// Number of loop modes and so of loop images.
inline constexpr int LoopModeCount = 3;

// 24 x 24 image of a loop mode: 0 arrows crossed out in red (no loop), 1 arrows with
// a "1" (loop the item), 2 plain arrows (loop the playlist). Out-of-range modes give
// a null image.
QImage LoopImage(int mode);

// 80 x 26 wedge of the volume slider: the grey background or the coloured fill.
QImage VolumeSliderImage(bool filled);

// 24 x 24 speedometer: a dial with its needle well past the middle, read as "speed".
QImage SpeedImage();

// 24 x 24 loudspeaker in full colour: with sound waves, or crossed out in red when muted.
QImage SpeakerImage(bool muted);
