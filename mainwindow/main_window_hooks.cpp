/*
 * One process-wide hook table, made on first use and shared by every caller.
 */
#include "main_window_hooks.h"

MainWindowHooks& mainWindowHooks()
{
    static MainWindowHooks hooks;
    return hooks;
}
