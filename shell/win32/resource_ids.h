// Identifiers shared by the executable's resource script and the shell.
#pragma once

#define SLM_ICON_GROUP 1
