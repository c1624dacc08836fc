#pragma once

#include <string>

// The process's QGuiApplication for the Qt tests, made on first use on the offscreen platform.
void EnsureQtApp();

// What a shell command prints on its standard output.
std::string Shell(const std::string& command);
