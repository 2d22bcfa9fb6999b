#pragma once
// The Video menu's filter and zoom items: which bit of the player's filter table each
// filter item owns and which option text each zoom item sends.
#include <QtGlobal>

struct TFilterMenuItem {
    const char *Component;
    int Bit; // index into the player's filter table
};

// In menu order.
inline constexpr TFilterMenuItem FilterMenuItems[] = {
    {"actionVideoFilterSharpen", 2},
    {"actionVideoFilterBlur", 3},
    {"actionVideoFilterSmartBlur", 12},
    {"actionVideoFilterDenoise", 15},
    {"actionVideoFilterVibrance", 13},
    {"actionVideoFilterVintage", 7},
};

struct TZoomMenuItem {
    const char *Component;
    const char *Option; // "video-zoom" is the base-2 logarithm of the scale
};

inline constexpr TZoomMenuItem ZoomMenuItems[] = {
    {"actionVideoZoom100", "video-zoom=0"},
    {"actionVideoZoom125", "video-zoom=0.25"},
    {"actionVideoZoom150", "video-zoom=0.5"},
    {"actionVideoZoom200", "video-zoom=1"},
};

// filters with bit set (on) or cleared.
constexpr quint32 WithFilterBit(quint32 filters, int bit, bool on)
{
    return on ? filters | (1u << bit) : filters & ~(1u << bit);
}
