#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

namespace vela {

class ScreenMetrics;

// The notice dialog `ask`: a title, an icon, a text and one button "我知道了" that runs the
// notice's action; a notice that asks a question has "取消" beside it, which only closes it.
// Shown without waiting; a new notice replaces what it shows.
class NoticeDialog final : public QWidget
{
    Q_OBJECT
public:
    NoticeDialog(const ScreenMetrics& screen, QString installRoot);

    // Icon kinds 1 information, 2 error, 3 caution; any other keeps the icon shown before.
    void setNotice(const QString& title, int iconKind, const QString& content, int action,
                   std::function<void(int action)> onButton, bool question = false);

    int action() const { return m_action; }
    int iconKind() const { return m_iconKind; }
    QLabel* title() const { return m_title; }
    QLabel* content() const { return m_content; }
    QLabel* icon() const { return m_icon; }
    QPushButton* button() const { return m_button; }
    QPushButton* cancelButton() const { return m_cancel; }

    // What the button does: hides the dialog and hands the action to the caller.
    void runAction();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_installRoot;
    QPixmap m_background;
    QLabel* m_title;
    QLabel* m_icon;
    QLabel* m_content;
    QPushButton* m_button;
    QPushButton* m_cancel;
    bool m_question = false;
    int m_action = 0;
    int m_iconKind = 0;
    std::function<void(int)> m_onButton;
};

// Owns the one notice dialog of a program, created on first use. `styleButton` is given the
// dialog's buttons once, when the dialog is created (the client skins them).
class NoticeBoard final
{
public:
    NoticeBoard(const ScreenMetrics& screen, QString installRoot,
                std::function<void(QPushButton*)> styleButton = {});
    ~NoticeBoard();
    NoticeBoard(const NoticeBoard&) = delete;
    NoticeBoard& operator=(const NoticeBoard&) = delete;

    // Shows the notice without waiting; the button calls onButton(action). A question offers
    // "取消" as well.
    void ShowNotice(const QString& title, int iconKind, const QString& content, int action,
                    std::function<void(int action)> onButton, bool question = false);
    // The dialog, once created.
    NoticeDialog* dialog() const { return m_dialog; }

private:
    const ScreenMetrics& m_screen;
    QString m_installRoot;
    std::function<void(QPushButton*)> m_styleButton;
    QPointer<NoticeDialog> m_dialog;
};

} // namespace vela
