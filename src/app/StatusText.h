#pragma once

#include <QString>

struct ProgramState;

// Where the status text can be shown: the window caption and the status bar.
// The main window implements it; tests record what was shown.
class StatusOutput
{
public:
    virtual ~StatusOutput() = default;
    virtual void SetCaption(const QString &text) = 0;
    virtual void SetStatusBarText(const QString &text) = 0;
};

// The caption while the window shows its status normally.
inline const QString &NormalCaption()
{
    static const QString caption = QStringLiteral("Lystrand@Korvenix");
    return caption;
}

// Added to the status text by Esc; any other key takes it away again.
inline const QString &NoTreeSaveSuffix()
{
    static const QString s = QStringLiteral(" (directory tree will not be saved on exit)");
    return s;
}

// The whole rule: minimised, the caption carries strStatus so it can be read on
// the task bar; otherwise the caption is the program's and strStatus goes into
// the status bar.
void ShowStatus(const ProgramState &st, StatusOutput &out);

// Progress during long work: minimised, the caption; otherwise the status bar
// alone (the caption is left as it is).
void ShowStatusProgress(const ProgramState &st, StatusOutput &out);
