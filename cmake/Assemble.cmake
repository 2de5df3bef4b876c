# Helpers for the 6502 side: assembling ca65 sources with an ld65
# configuration, and embedding a binary file as C++ data.

# tarvolin_assemble(<output file>
#     CONFIG <ld65 configuration>
#     SOURCES <ca65 sources...>
#     [INCLUDE_DIRS <dirs...>] [DEPENDS <files...>]
#     [LABELS <label file>] [MAP <map file>])
# Adds the commands that build <output file>; a caller adds a target that
# depends on it. Every source is assembled into its own object.
function(tarvolin_assemble output)
  cmake_parse_arguments(A "" "CONFIG;LABELS;MAP" "SOURCES;INCLUDE_DIRS;DEPENDS" ${ARGN})
  get_filename_component(stem ${output} NAME_WE)
  get_filename_component(outdir ${output} DIRECTORY)
  set(objdir ${outdir}/${stem}.obj)
  set(includes)
  foreach(dir ${A_INCLUDE_DIRS})
    list(APPEND includes -I ${dir})
  endforeach()
  set(objects)
  foreach(src ${A_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(name ${src} NAME_WE)
    set(obj ${objdir}/${name}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${objdir}
      COMMAND ${CA65} ${includes} -o ${obj} ${abs}
      DEPENDS ${abs} ${A_DEPENDS}
      COMMENT "ca65 ${src}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(extra)
  set(byproducts)
  if(A_LABELS)
    list(APPEND extra -Ln ${A_LABELS})
    list(APPEND byproducts ${A_LABELS})
  endif()
  if(A_MAP)
    list(APPEND extra -m ${A_MAP})
    list(APPEND byproducts ${A_MAP})
  endif()
  get_filename_component(cfg ${A_CONFIG} ABSOLUTE)
  add_custom_command(
    OUTPUT ${output}
    BYPRODUCTS ${byproducts}
    COMMAND ${LD65} -C ${cfg} ${extra} -o ${output} ${objects}
    DEPENDS ${objects} ${cfg}
    COMMENT "ld65 ${stem}"
    VERBATIM)
endfunction()

# tarvolin_embed(<binary file> <C++ file> <array name>)
# Writes <C++ file> at build time, defining
#   const unsigned char <array name>[]  and  const uint32_t <array name>_len.
function(tarvolin_embed binary cpp name)
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${binary} -DOUTPUT=${cpp} -DNAME=${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/Embed.cmake
    DEPENDS ${binary} ${PROJECT_SOURCE_DIR}/cmake/Embed.cmake
    COMMENT "embedding ${name}"
    VERBATIM)
endfunction()
