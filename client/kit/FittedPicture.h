#pragma once

#include <QLabel>
#include <QPixmap>

namespace vela {

// A picture that fills its label, held once at the label's size. A QLabel with scaled contents
// keeps the picture, an image copy of it and the scaled copy: three full-screen pictures per
// window. The picture handed in is kept only until the label has its size; a later resize scales
// what is shown (a screen's size changes only with the display's), unless the label is resizable,
// which keeps the picture handed in for good. A fixed label showing a file drops its picture while
// its window is hidden (a screen the user has left) and reads the file again when it shows.
class FittedPicture final : public QLabel
{
public:
    enum class Sizing
    {
        Fixed,
        Resizable
    };
    explicit FittedPicture(QWidget* parent, Sizing sizing = Sizing::Fixed);

    void setPicture(const QPixmap& picture);
    // The picture of a file: decoded at the label's size once the label has one. False when the
    // file cannot be read, and the label keeps what it shows.
    bool setPictureFile(const QString& path);
    // Whether the picture handed in is still held beside the one shown.
    bool holdsSource() const { return !m_source.isNull(); }
    // Whether the picture is dropped until the label shows again.
    bool isReleased() const { return m_released; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool hasItsSize() const;
    // Shows the picture, scaled to the label once it has its size, keeping what it came from.
    void hold(const QPixmap& picture);
    void fit();

    Sizing m_sizing;
    QPixmap m_source;
    QString m_file; // the file shown, when the picture came from one
    bool m_released = false;
};

} // namespace vela
