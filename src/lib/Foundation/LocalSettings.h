#pragma once

// Per-machine settings from "LocalSettings.ini" beside the executable, read
// once at start-up before anything else runs and read-only afterwards.
//
// The file's sections are applied in this order, each later one replacing
// the values of the earlier ones: "Default", "All", "<major>",
// "<major>.<minor>", "Kestrova", "Kestrova <major>", "Kestrova <major>.<minor>",
// the computer name, and the source branch named by ".git/HEAD" beside the
// executable. Values are taken as they stand (no INI value decoding); a line
// with an empty value removes the name, so its default applies again.
// Names compare without regard to case.
//
// Results of GetLocalSetting, defaults included, have "$RELEASE" replaced by
// "<major>.<minor>", "$MAJORRELEASE" by "<major>" and "$HOSTNAME" by the
// computer name.

#include "Foundation/ProgramIdentity.h"

#include <QString>

// Loads from the real executable folder, version and computer name.
void InitializeLocalSettings();
// Empties the store.
void FinalizeLocalSettings();

// Replaces the store with the settings of iFolder + "LocalSettings.ini" (iFolder
// with a trailing "/"). A missing file leaves the store empty; a ".git/HEAD"
// that cannot be read or names no branch adds nothing. A settings file that
// exists but cannot be read raises EFOpenError naming it.
void LoadLocalSettings(const QString& iFolder, const TProgramVersion& iVersion, const QString& iComputerName);

QString GetLocalSetting(const QString& iName, const QString& iDefault = QString());
// GetLocalSetting with a trailing "/" added when the result is not empty.
QString GetLocalSettingPath(const QString& iName, const QString& iDefault = QString());
// The file base name of a configuration category: "ConfigAlias_" + category,
// else the category itself.
QString GetConfigAlias(const QString& iCategory);
// A complete file name for a configuration category ("ConfigRedirect_" +
// category), else empty.
QString GetConfigRedirect(const QString& iCategory);
