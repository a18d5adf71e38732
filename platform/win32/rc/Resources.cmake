# annotix_add_resources(<target> <script.rc>)
#
# Compiles the resource script at build time into a C++ source that defines
# the binary's resource module, and adds that source to <target> (any kind of
# target, OBJECT libraries included). The binary the code ends up in must link
# win32. The compiler writes a depfile, so editing the script or any file it
# lists rebuilds the source.
function(annotix_add_resources target script)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "annotix_add_resources: no target named '${target}'")
  endif()
  get_filename_component(script_path "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(script_name "${script_path}" NAME_WE)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.resources")
  set(out "${out_dir}/${script_name}.rc.cpp")
  set(depfile "${out_dir}/${script_name}.rc.d")
  file(MAKE_DIRECTORY "${out_dir}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND annotix_rc --depfile "${depfile}" "${script_path}" "${out}"
    DEPENDS "${script_path}" annotix_rc
    DEPFILE "${depfile}"
    COMMENT "Compiling resources ${script}"
    VERBATIM
  )
  target_sources(${target} PRIVATE "${out}")
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:win32,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
