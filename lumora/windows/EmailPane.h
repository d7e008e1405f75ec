#pragma once

#include <QList>

class QWidget;

// The painting of the email pane, the left column under the split line: the action buttons, the sender, the
// recipients and the attachments of the shown email, each registered as a clickable hot area, and the
// send and receive indicators.
//
// For now the pane is filled with its background and the hot area table is left as it is; the buttons,
// the lines and their hot areas come with the email pane proper.
namespace lumora {

struct AddressBook;
struct Email;
struct FolderList;
struct GeneralSettings;
struct HotArea;
struct PaneFonts;
struct PaneGraphics;
struct UserSettings;

// What to redraw: the whole pane, or only the transfer indicators.
inline constexpr int kEmailPaneWhole = 10;
inline constexpr int kEmailPaneIndicators = 11;

// Draws the pane into the graphics' email pane buffer and invalidates the pane on `window` (may be null).
// A whole redraw fills the hot area table from the start and sets its count.
void Panes_DrawEmailPane(QWidget* window, const Email& email, QList<HotArea>& hotAreas, const PaneFonts& fonts,
                         PaneGraphics& graphics, const AddressBook& addressBook, const GeneralSettings& general,
                         const UserSettings& user, const FolderList& folders, int& hotAreaCount, int split,
                         int frameCounter, int what);

} // namespace lumora
