#pragma once

// The Info window: the program's version, the maker's notice and a link that
// opens the maker's web page in the desktop's browser.

#include <QDialog>

class QFrame;
class QLabel;

// The maker's web address: a host name without scheme.
inline const QString &MakerWebAddress()
{
    static const QString address = QStringLiteral("www.korvenix.example");
    return address;
}

// "Ver." + major.minor.patch + " (Freeware)".
QString InfoVersionText();

// Opens "http://" + address with the desktop's default web browser.
void OpenWebPage(QWidget *owner, const QString &address);

class frmInfo : public QDialog
{
    Q_OBJECT

public:
    // `topmost`: the main window is kept above all others, so this one must be too.
    explicit frmInfo(QWidget *parent, bool topmost = false,
                     const QString &address = MakerWebAddress());

    static QColor LinkColor() { return Qt::blue; }
    static QColor LinkHoverColor() { return Qt::red; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLinkColor(const QColor &color);

    QString address_;
    QFrame *Frame1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
};
