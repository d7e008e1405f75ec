#pragma once

class QWidget;

// The painting of the text pane: the header strip with the subject, the date, the clock and the sender's
// time-zone map, and below it the body with its marks, the selection and the caret, and the text scroll bar.
// Only the body lines within the pane are walked, so a long body paints as fast as a short one.
namespace lumora {

struct Email;
struct GeneralSettings;
struct PaneFonts;
struct PaneGraphics;
struct ScrollBar;

// Draws the pane into the graphics' text pane buffer and invalidates the pane on `window` (may be null).
// Returns the width of the header's date area at its right end (0 without a shown email): a click there
// opens the email's properties.
int Editor_DrawTextPane(QWidget* window, const Email& email, ScrollBar& textScrollBar, const PaneFonts& fonts,
                        PaneGraphics& graphics, int split, const GeneralSettings& general);

} // namespace lumora
