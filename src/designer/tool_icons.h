#pragma once

#include <QIcon>

namespace tisk {

// Pictures of the designer's toolbar buttons, drawn as vectors at any size.
enum class ToolIcon {
    Arrow,
    Picture,
    NewText,
    EditText,
    Line,
    Rectangle,
    RoundRectangle,
    Ellipse,
    Forward,
    Backward,
    Delete,
    Clear,
    Size,
};

// The icon at `size` logical pixels, sharp on screens of `devicePixelRatio`.
QIcon MakeToolIcon(ToolIcon icon, int size, qreal devicePixelRatio);

}  // namespace tisk
