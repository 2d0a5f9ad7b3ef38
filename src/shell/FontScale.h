#pragma once

// The global font scale of the View menu, kept in the defaults under
// "globalFontScale" (1.0 when absent): steps of 0.1 between 0.7 and 1.5.
class FontScale
{
public:
    static double scale();
    static void increase();
    static void decrease();
    static void reset();
};
