// The whole file access layer in one include.
#pragma once

#include "sg_core/disk_file.h"
#include "sg_core/drives.h"
#include "sg_core/file_error.h"
#include "sg_core/file_finder.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "sg_core/system_error.h"
#include "sg_core/temp_files.h"
#include "sg_core/whole_file.h"
#include "sg_core/wininit.h"
