#include "output/GridStyles.h"

#include "app/frmLystrand.h"
#include "filelist/FileGrid.h"
#include "platform/MessageBox.h"

#include <QAction>

#include <exception>

void ApplyGridStyle(frmLystrand &f, const QString &key)
{
    struct Style
    {
        const char16_t *key;
        bool alternating;
        int divider;
    };
    static const Style styles[] = {
        {u"no", false, 0}, {u"c", true, 0}, {u"sw", false, 1}, {u"co", true, 1}};
    for (const Style &s : styles) {
        if (key == s.key) {
            f.FileGrid->SetAlternatingRowStyle(s.alternating);
            f.FileGrid->SetRowDividerStyle(s.divider);
            return;
        }
    }
}

void Toolbar2_ButtonClick(frmLystrand &f, QAction *button)
{
    try {
        if (button)
            ApplyGridStyle(f, button->data().toString());
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.Toolbar2_ButtonClick : ") +
                         QString::fromUtf8(e.what()));
    }
}
