# The registrar's portable core, shared by the Linux build and the Windows
# cross build. Paths relative to registrar/.
set(VELTRUP_CORE_SOURCES
  core/src/host_discovery.cpp
  core/src/registrar_file.cpp
  core/src/registrar_run.cpp
  core/src/registration_writer.cpp
  core/src/registry_access.cpp)
