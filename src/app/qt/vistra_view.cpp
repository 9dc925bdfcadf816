/*
 * Builds the view widget, a margin-free vertical layout with the drawing frame above a sunken
 * status label, and replaces that label's text from a std::string.
 */
#include "app/qt/vistra_view.h"

#include "app/qt/drawing_frame.h"

#include <QVBoxLayout>

CVistraView::CVistraView(int drawWidth, int drawHeight, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    frame_ = new CDrawingFrame(drawWidth, drawHeight, this);
    frame_->setObjectName("drawingFrame");
    status_ = new QLabel(this);
    status_->setObjectName("statusPanel");
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 against the status panel's 0 gives all extra height to the drawing frame, so the
    // panel keeps its natural height.
    layout->addWidget(frame_, 1);
    layout->addWidget(status_, 0);
}

void CVistraView::setStatusText(const std::string& text) { status_->setText(QString::fromStdString(text)); }
