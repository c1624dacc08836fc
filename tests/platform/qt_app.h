#pragma once

// The process's QGuiApplication for the Qt tests, made on first use on the offscreen platform.
void EnsureQtApp();
