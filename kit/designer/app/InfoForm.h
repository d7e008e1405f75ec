#pragma once

#include "kit/skin/FelForm.h"

#include <QString>

class QLabel;

namespace platform::web {
class WebBrowser;
}

// The designer's info window: a skinned, borderless mini web browser for the tutorial and the kit's
// home page.
namespace kit {

class TInfoForm : public TFelForm {
    Q_OBJECT
public:
    // The window's size; its controls follow it.
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 560;

    explicit TInfoForm(QWidget* parent = nullptr);

    TFelButton* BackBut;
    TFelButton* ForwardBut;
    QLabel* TitleLabel;
    TFelButton* ExitBut;
    QLabel* StatusLabel;
    // The web view, made when the first page is shown (a view costs much memory).
    platform::web::WebBrowser* WB() const { return m_web; }

    // Shows the window and opens `url` (a web address, or a local file where the tutorial lies).
    void ShowPage(const QString& url);

    // A left press at (x, y) of the window (`height`, `width` its size): sizes it from the bottom-right
    // corner inside the grip zone, otherwise moves it. True for the sizing.
    static bool InGripZone(int x, int y, int width, int height);
    void StartMoveItemLayer(Qt::MouseButton button, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    void makeWebView();
    void Resized() override;

    platform::web::WebBrowser* m_web = nullptr;
};

} // namespace kit
