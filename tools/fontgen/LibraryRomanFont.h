// The "Roman" stroke font record that the GLUT library (libglut) exports as
// data. Its record, glyph, strip and point layouts are those of StrokeFont,
// so it is read through our own types. Only the generator of the Roman table
// and its test link the library; the program never does.
#pragma once

#include "media/text/StrokeFont.h"

extern "C" const Vyn::StrokeFont fgStrokeRoman;
