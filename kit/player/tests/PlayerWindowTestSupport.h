#pragma once

#include "kit/core/KitUtils.h"
#include "kit/player/XFBuilder.h"
#include "kit/skin/KGraphic.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A built browser's folder in the test's temporary folder: pictures under "Graphics", "Config.FEL"
// plain or obfuscated, and the player started there on fake browser views.
namespace playertest {

// The key colour of the fixture pictures (0x00BBGGRR as the design text writes it: magenta).
inline constexpr QRgb kKey = 0xFFFF00FFu;
inline constexpr int kKeyColour = 16711935;

// The fixture design: a 400 x 300 window whose skin has cut corners, a main view, a "Relative" panel
// with a button, a button on the window that sets the state "Night" at 640 x 480, a label with fonts, a
// plain edit and an address bar, and the states "Main State" and "Night". "@START@" is the start page.
inline const char* const kFixtureDesign = R"(Ostrafel=V2.0
Object=Bitmaps
File=Graphics\skin.png
File=Graphics\button.png
File=Graphics\panel.png
end
Object=Sounds
File=<NoSound>
end
Object=Additional
end
Object=MainDialog
Top=0
Left=0
Height=300
Width=400
Position=Upper Left
NormalState=Main State
PoppedState=Night
StartSound=<NoSound>
ExitSound=<NoSound>
AlwaysOnTop=0
end
Object=Web
Startpage=@START@
UserAgent=OrvelPlayerTest/7.1 (fixture)
Object=Hooks
end
end
Object=Panel
Name=Panel1
end
Object=Button
Name=Button1
Parent=Main Dialog
end
Object=Button
Name=Button2
Parent=Panel1
end
Object=Label
Name=Label1
Parent=Main Dialog
end
Object=Edit
Name=Edit1
Parent=Main Dialog
Style=Simple
end
Object=Edit
Name=Address
Parent=Main Dialog
Style=Addressbar Main Web
end
Object=State
Name=Main State
Object=MainDialog
ITop=20
ILeft=20
IRight=380
IBottom=280
OTop=0
OLeft=0
Bitmap=Graphics\skin.png
InvisibleColor=16711935
end
Object=Web
Top=40
Left=20
Height=200
Width=360
Visible=1
DesignVis=1
NewWindow=Allow
ZOrder=0
ScrollBars=1
end
Object=Panel
Name=Panel1
Top=10
Left=420
Alignment=lefttop
Bitmap=Graphics\panel.png
InvisibleColor=16711935
Style=Relative
ZOrder=1
Visible=1
end
Object=Button
Name=Button1
Top=250
Left=20
Mask=Graphics\button.png
InvisibleColor=16711935
Alignment=leftbottom
Sound=<NoSound>
Hint=Night
ZOrder=2
Visible=1
Object=Action
Target=Main Dialog
Command=Set State
Parameter=Night,640,480
end
end
Object=Button
Name=Button2
Top=5
Left=6
Mask=Graphics\button.png
InvisibleColor=16711935
Alignment=lefttop
Sound=<NoSound>
Visible=1
Object=Action
Target=Panel1
Command=Hide
end
end
Object=Label
Name=Label1
Top=10
Left=100
Width=200
Height=16
Style=Custom Text
Text=Day
Fontname=Arial
Fontheight=-12
Fontstyle=Bold
Fontstyle=Italic
Alignment=lefttopright
Transparent=1
Visible=1
end
Object=Edit
Name=Edit1
Top=250
Left=100
Width=100
Height=20
ThreeD=1
Alignment=lefttop
Visible=1
end
Object=Edit
Name=Address
Top=10
Left=20
Width=60
Height=20
ThreeD=1
Alignment=lefttop
Visible=1
end
endState
Object=State
Name=Night
Object=Label
Name=Label1
Text=Night
Fontname=Arial
Fontstyle=Underline
end
Object=Panel
Name=Panel1
Top=30
end
endState
)";

// The skin: opaque blue with its four 20 x 20 corners in the key colour.
inline QImage SkinPicture() {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(0xFF2040C0u);
    QPainter painter(&image);
    for (const QPoint corner : {QPoint(0, 0), QPoint(380, 0), QPoint(0, 280), QPoint(380, 280)})
        painter.fillRect(QRect(corner, QSize(20, 20)), QColor::fromRgba(kKey));
    return image;
}

inline QImage Filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class PlayerTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_oldFolder = QDir::currentPath();
        kit::MediaCache().Clear();
        kit::TXFBuilder::ResetPlayerCount();
        kit::TXFBuilder::SetCommandLine({});
        kit::TXFBuilder::SetBrowserFactory([](QWidget* parent) { return new platform::web::FakeWebBrowser(parent); });
    }
    void TearDown() override {
        m_players.clear();
        kit::TXFBuilder::SetBrowserFactory({});
        kit::TXFBuilder::SetCommandLine({});
        kit::TXFBuilder::SetProgramFile({});
        kit::MediaCache().Clear();
        QDir::setCurrent(m_oldFolder);
        OrvelTest::TearDown();
    }

    QString folder() const { return tempPath("browser"); }

    // Writes the pictures and "Config.FEL" (obfuscated when asked) and makes the folder current.
    void writeDesign(QString text, bool scrambled, bool pictures = true) {
        text.replace("@START@", m_startPage);
        QDir().mkpath(folder() + "/Graphics");
        if (pictures) {
            SkinPicture().save(folder() + "/Graphics/skin.png");
            Filled(40, 20, 0xFF00A000u).save(folder() + "/Graphics/button.png");
            Filled(120, 80, 0xFFC0C000u).save(folder() + "/Graphics/panel.png");
        }
        QStringList lines = text.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (scrambled) {
            lines[0] = kit::TXFBuilder::kScrambledHeader;
            kit::ScrambleLines(lines);
        }
        QFile file(folder() + "/Config.FEL");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (!lines.isEmpty())
            file.write(lines.join("\r\n").toLatin1() + "\r\n");
        file.close();
        QDir::setCurrent(folder());
    }

    // A stand-alone player on the current folder's design, shown.
    kit::TXFBuilder* play() {
        auto* player = new kit::TXFBuilder(false);
        m_players.emplace_back(player);
        player->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(player));
        return player;
    }

    static platform::web::FakeWebBrowser* fake(platform::web::WebBrowser* browser) {
        return qobject_cast<platform::web::FakeWebBrowser*>(browser);
    }

    QString m_startPage = "http://127.0.0.1:9/start.html";
    std::vector<std::unique_ptr<kit::TXFBuilder>> m_players;

private:
    QString m_oldFolder;
};

} // namespace playertest
