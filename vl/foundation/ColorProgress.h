#pragma once

#include <QWidget>
#include <QtGlobal>

class QFrame;

namespace vl {

// The main program's own progress bar: a framed background `picBack` with a coloured bar `picFront`
// whose width shows where `Value` stands between `Min` and `Max`. Unlike QProgressBar the window picks
// the bar colour and the background's colour, frame and look.
//
// Geometry follows the original control, worked in twips: the bar starts 10 twips left of the
// background's inner edge and is 20 twips less high than it. After a change of Max, Min or the size
// the visible bar is the exact share of the inner width W; after a change of Value it is 10 twips
// (under one pixel) shorter. Colours are in the system's form: 0x00BBGGRR, or 0x80000000 plus a
// system colour index.
class ColorProgress : public QWidget {
    Q_OBJECT

public:
    // Error numbers raised by setValue (the object-error base plus 1000 and plus 2000).
    static constexpr int kErrOverMax = -2147220504;
    static constexpr int kErrUnderMin = -2147219504;

    explicit ColorProgress(QWidget* parent = nullptr);

    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 color);
    int BorderStyle() const { return m_borderStyle; } // 0 none, 1 fixed single
    void setBorderStyle(int style);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 color);
    int Max() const { return m_max; }
    void setMax(int max); // no range check; a Max below Value pulls Value down
    int Min() const { return m_min; }
    void setMin(int min); // no range check; a Min at or above Value sets Value to it
    int Value() const { return m_value; }
    // Throws platform::RuntimeError kErrOverMax above Max and kErrUnderMin below Min; nothing changes then.
    void setValue(int value);
    int Appearance() const { return m_appearance; } // 0 flat, 1 three-dimensional
    void setAppearance(int appearance);

    // The bar's width and left edge in twips, relative to the background's inner area.
    double barWidthTwips() const { return m_barWidth; }
    double barLeftTwips() const { return kBarLeft; }

    // The colour a value in the system's form stands for (system colours from the application palette).
    static QColor toQColor(quint32 color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr double kBarLeft = -10; // twips
    static constexpr double kBarOverlap = 10;
    static constexpr double kBarHeightLoss = 20;

    double innerWidthTwips() const;
    double shareTwips() const; // W / (Max - Min) x (Value - Min), within 0..W
    void setBarWidth(double twips);
    void layoutBar();
    void applyFrame();

    QFrame* m_picBack;
    QWidget* m_picFront;
    int m_max = 100;
    int m_min = 0;
    int m_value = 0;
    double m_barWidth = 0;
    quint32 m_backColor = 0x8000000B;
    quint32 m_foreColor = 255;
    int m_borderStyle = 1;
    int m_appearance = 1;
};

} // namespace vl
