#pragma once
// The view: the drawing frame above the status panel, which shows the open file and the current
// scene's name.

#include <QLabel>
#include <QWidget>

class CDrawingFrame;

class CVistraView : public QWidget {
    Q_OBJECT
public:
    CVistraView(int drawWidth, int drawHeight, QWidget* parent = nullptr);
    CDrawingFrame* drawingFrame() const { return frame_; }
    QLabel* statusPanel() const { return status_; }
    void setStatusText(const std::string& text);

private:
    CDrawingFrame* frame_;
    QLabel* status_;
};
