#pragma once
// freeglut's built-in fonts for the overlay text: 12-point Helvetica bitmaps
// and the Roman stroke font. glutInit opens its own X connection and ends the
// process when there is no display, so it is only called once one is known
// to be reachable; without it no text is drawn.

// Initialises freeglut once (no glut window: the text is drawn into the
// current context). False when no X display is available.
bool StartGlutText();
bool GlutTextAvailable();

// Width in pixels of text in the bitmap font.
int BitmapTextWidth(const char* text);
// Draws text in the bitmap font with its baseline starting at the raster
// position (x, y) of the current projection.
void DrawBitmapText(double x, double y, const char* text);

// Stroke width of one character of the stroke font, in font units.
int StrokeCharacterWidth(char c);
// Draws one stroke character at the current modelview origin and moves the
// origin past it.
void DrawStrokeCharacter(char c);
