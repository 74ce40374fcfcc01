#pragma once

// The main window. It builds the controls, lays them out and connects their
// events to the procedures of the subsystems; the behaviour lives there.

#include "app/Keyboard.h"
#include "app/StatusText.h"

#include <QFrame>
#include <QWidget>

#include <memory>

class DirTree;
class FileGrid;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;
struct ListControls;
struct ProgramState;
struct ToolbarContext;

// The bar between tree and grid; dragging it with the left button moves the split.
class SplitterBar : public QFrame
{
    Q_OBJECT
public:
    explicit SplitterBar(QWidget *parent = nullptr);
Q_SIGNALS:
    // x in pixels within the bar.
    void MouseMoved(Qt::MouseButtons buttons, int x);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

class frmLystrand : public QWidget, public StatusOutput
{
    Q_OBJECT
public:
    explicit frmLystrand(ProgramState &state, QWidget *parent = nullptr);
    ~frmLystrand() override;

    ProgramState &st;

    // Controls, under the names the whole program uses for them.
    QToolBar *Toolbar1 = nullptr;
    QToolBar *Toolbar2 = nullptr;
    QCheckBox *chkAllwOT = nullptr;
    QSlider *slTransp = nullptr;
    QGroupBox *fraShow = nullptr;
    QCheckBox *chkShowDirs = nullptr;
    QCheckBox *chkShowFiles = nullptr;
    QLineEdit *txtPattern = nullptr;
    QCheckBox *chkSubDirs = nullptr;
    DirTree *TreeViewDirs = nullptr;
    SplitterBar *Frame1 = nullptr;
    ::FileGrid *FileGrid = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // Toolbar1's buttons and menu entries, by key.
    QAction *ButtonAction(const QString &key) const;
    QAction *MenuAction(const QString &buttonKey, const QString &entryKey) const;
    QAction *StyleAction(const QString &key) const;

    // The controls that the handlers of the list, the tree and the settings
    // work with: this window's.
    ListControls &List() { return *list_; }

    // Start-up steps; false when the program is to end at once (the window
    // was closed meanwhile).
    bool Form_Initialize();
    // Brings back the list options into the boxes and the splitter position
    // into the layout (a step of the start-up).
    void LoadSettings();
    // Saves what is to be remembered; runs once when the window closes.
    void Form_Unload();
    void Form_Resize();
    void Form_KeyDown(int keyCode, int shift);

    // Whether start-up may still touch the window.
    bool Closed() const { return closed_; }

    // StatusOutput
    void SetCaption(const QString &text) override;
    void SetStatusBarText(const QString &text) override;
    QString StatusBarText() const;

    // Twips and pixels at the screen's logical DPI.
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar1();
    void buildToolbar2();
    void connectEvents();
    void onSplitterMove(Qt::MouseButtons buttons, int x);
    void applyMinimumSize();

    std::unique_ptr<ListControls> list_;
    std::unique_ptr<ToolbarContext> toolbar_;
    bool closed_ = false;
    bool unloaded_ = false;
    bool inResize_ = false;
    QString statusBarText_;
    QLabel *statusLabel_ = nullptr;
    bool statusUpdatePending_ = false;
};
