/*
 * Builds the About box in code and opens the maker's site from it. The constructor sets colours,
 * labels and buttons at fixed positions; both buttons close the box, but only the website button
 * opens the page and sets websiteFlag. The two styling functions stand outside the unnamed
 * namespace, so other windows can use them too.
 */
#include "quilk/about.h"

#include "quilk/QuilkFrm.h"

#include "platform/Shell.h"
#include "platform/ui/Build.h"

#include <QColor>
#include <QFont>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace quilk {

namespace {
constexpr char kBuild[] = "1284";
}

using platform::ui::make;

void paintQuilletBackground(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(24, 123, 182));
    window->setPalette(palette);
    // Has Qt fill the widget with the palette's Window colour before it paints.
    window->setAutoFillBackground(true);
}

void styleQuilletLabel(QWidget* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // With no blur and an offset of one pixel, this draws a hard black edge below and to the right
    // of the white text. The label owns the effect.
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(0);
    shadow->setOffset(1, 1);
    shadow->setColor(Qt::black);
    label->setGraphicsEffect(shadow);
}

// With CustomizeWindowHint only the parts named are asked for: a title bar, but no close button.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("About Tresswick Quillet..."));
    setFixedSize(436, 203);
    paintQuilletBackground(this);

    lTarget = make<QLabel>(this, QStringLiteral("lTarget"), QStringLiteral("tresswick quillet"));
    QFont bold = lTarget->font();
    bold.setBold(true);
    bold.setPointSize(10);
    lTarget->setFont(bold);
    lTarget->setGeometry(212, 14, 201, 17);

    lVersion = make<QLabel>(this, QStringLiteral("lVersion"), QStringLiteral("Version 1.0 "));
    lVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lVersion->setGeometry(232, 36, 180, 19);
    // FormCreate: the build number follows the design text.
    lVersion->setText(lVersion->text() + QStringLiteral(" [Build ") + QLatin1String(kBuild) + QStringLiteral("]"));

    lNotice = make<QLabel>(this, QStringLiteral("lNotice"),
                           QStringLiteral("Copyright (c) Tresswick Software. All rights reserved."));
    lNotice->setGeometry(32, 98, 380, 17);
    lInvitation = make<QLabel>(this, QStringLiteral("lInvitation"),
                               QStringLiteral("Visit our web site for news and updates of Tresswick Quillet."));
    lInvitation->setGeometry(32, 122, 380, 17);
    for (QLabel* label : {lTarget, lVersion, lNotice, lInvitation})
        styleQuilletLabel(label);

    btnOK = make<QPushButton>(this, QStringLiteral("btnOK"), QStringLiteral("&OK"));
    btnOK->setGeometry(120, 164, 80, 23);
    bWebsite = make<QPushButton>(this, QStringLiteral("bWebsite"), QStringLiteral("&Visit Website..."));
    bWebsite->setGeometry(208, 164, 121, 23);
    // Enter opens the website unless the focus is on the other button.
    bWebsite->setDefault(true);
    setTabOrder(bWebsite, btnOK);
    bWebsite->setFocus();

    connect(btnOK, &QPushButton::clicked, this, [this] { close(); });
    connect(bWebsite, &QPushButton::clicked, this, [this] { bWebsiteClick(); });
}

void TAboutForm::bWebsiteClick() {
    platform::openDocument(QLatin1String(kMakerSite) + QStringLiteral("?about&ver=") + QLatin1String(kBuild));
    // Set before close, so the flag already holds when the box has gone.
    websiteFlag = 1;
    close();
}

} // namespace quilk
