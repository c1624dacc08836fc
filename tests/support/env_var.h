/*
 * Remembers a variable's old state, sets or clears it, and restores that state on destruction,
 * keeping an empty value apart from an unset one.
 */
#pragma once

#include <cstdlib>
#include <string>

// Sets or clears an environment variable for the scope.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Kept as a pointer, so the name must outlive the object.
    const char* name_;
    std::string old_;
    bool had_ = false;
};
