#include "app/frmInfo.h"

#include "platform/Associations.h"
#include "platform/MessageBox.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

QString InfoVersionText()
{
    return QStringLiteral("Ver.%1.%2.%3 (Freeware)")
        .arg(LYSTRAND_VERSION_MAJOR)
        .arg(LYSTRAND_VERSION_MINOR)
        .arg(LYSTRAND_VERSION_PATCH);
}

void OpenWebPage(QWidget *owner, const QString &address)
{
    // The browser runs on its own; the owner is not needed to start it.
    Q_UNUSED(owner);
    const platform::AppLookup browser = platform::DefaultAppForScheme(QStringLiteral("http"));
    if (!browser.found()) {
        platform::MsgBox(QStringLiteral("Could not find an internet browser"));
        return;
    }
    const QString url = QStringLiteral("http://") + address;
    if (!platform::LaunchWithUri(browser, url.toUtf8()).ok)
        platform::MsgBox(QStringLiteral("Can not open '") + url + u'\'');
}

namespace {
// Places and sizes as laid out in twips (1/1440 inch).
struct Twips
{
    int x, y, w, h;
};
constexpr Twips kInner{0, 0, 2985, 1260};
constexpr Twips kFrame{105, 0, 2775, 1170};
constexpr Twips kImage{210, 210, 480, 480};
constexpr Twips kNotice{735, 315, 1590, 435};
constexpr Twips kLink{315, 840, 1905, 225};
} // namespace

frmInfo::frmInfo(QWidget *parent, bool topmost, const QString &address)
    : QDialog(parent), address_(address)
{
    // The pictures live in the core library, whose resources are not registered on their own.
    Q_INIT_RESOURCE(lystrand);
    setWindowTitle(InfoVersionText());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    if (topmost)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/lystrand-logo-32.png")));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("Click to browse Korvenix homepage"));
    // A picture shows no text: it is named by what a click on it does.
    Image1->setAccessibleName(Image1->toolTip());
    Image1->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("© 2003 Korvenix\nAll rights reserved"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);

    Label2 = new QLabel(QStringLiteral("\"http://") + address_ + u'"', Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(QStringLiteral("Click to browse"));
    Label2->setMouseTracking(true);
    Label2->installEventFilter(this);
    setLinkColor(LinkColor());

    // Twips to pixels at the screen's resolution; grown as a whole where the
    // texts in this font would not fit the places laid out for them.
    qreal scale = logicalDpiX() / 1440.0;
    const auto grow = [&scale](QLabel *label, const Twips &t) {
        const QSize need = label->sizeHint();
        scale = std::max({scale, need.width() / qreal(t.w), need.height() / qreal(t.h)});
    };
    grow(Label1, kNotice);
    grow(Label2, kLink);
    const auto px = [&scale](const Twips &t) {
        return QRect(qRound(t.x * scale), qRound(t.y * scale), qRound(t.w * scale),
                     qRound(t.h * scale));
    };
    const QRect frame = px(kFrame);
    Frame1->setGeometry(frame);
    Image1->setGeometry(px(kImage));
    Label1->setGeometry(px(kNotice));
    Label2->setGeometry(px(kLink));
    setFixedSize(px(kInner).size());
}

void frmInfo::setLinkColor(const QColor &color)
{
    QPalette pal = Label2->palette();
    if (pal.color(QPalette::WindowText) == color)
        return;
    pal.setColor(QPalette::WindowText, color);
    Label2->setPalette(pal);
}

bool frmInfo::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched == Label2) {
            setLinkColor(LinkHoverColor());
            return true; // not on to the frame, which would turn it blue again
        }
        if (watched == Frame1)
            setLinkColor(LinkColor());
        break;
    case QEvent::MouseButtonRelease:
        if (watched == Label2 || watched == Image1) {
            // A click is the left button let go over the link or the logo;
            // other buttons (a context click) open nothing.
            const auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton &&
                static_cast<QWidget *>(watched)->rect().contains(me->position().toPoint()))
                OpenWebPage(this, address_);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
