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
    {"MenuItem26", 2},  // Sharpen
    {"MenuItem27", 3},  // Blur
    {"MenuItem30", 12}, // Smart Blur
    {"MenuItem28", 15}, // Denoise
    {"MenuItem29", 13}, // Vibrance
    {"MenuItem31", 7},  // Vintage
};

struct TZoomMenuItem {
    const char *Component;
    const char *Option; // "video-zoom" is the base-2 logarithm of the scale
};

inline constexpr TZoomMenuItem ZoomMenuItems[] = {
    {"MenuItem33", "video-zoom=0"},    // 100%
    {"MenuItem34", "video-zoom=0.25"}, // 125%
    {"MenuItem35", "video-zoom=0.5"},  // 150%
    {"MenuItem36", "video-zoom=1"},    // 200%
};

// filters with bit set (on) or cleared.
constexpr quint32 WithFilterBit(quint32 filters, int bit, bool on)
{
    return on ? filters | (1u << bit) : filters & ~(1u << bit);
}
