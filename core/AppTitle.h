#pragma once
// The application title shown in captions, error boxes and the idle marquee. The version comes
// from the build (the project's version in CMake).
#include <QString>

#ifndef NEBRIK_VERSION
#error "NEBRIK_VERSION must be defined by the build"
#endif

namespace nebrik {

inline const QString kAppTitle = QStringLiteral(" Nebrik v " NEBRIK_VERSION " by Dovan");

}  // namespace nebrik
