# Links the game for the page: WebAssembly + WebGL 2, the data files and fonts preloaded into the
# page's file system, IndexedDB for the saves, and ASYNCIFY so the frame loop can wait for the
# display's next frame (requestAnimationFrame) without being turned inside out.
# Only JavaScript-based C++ exceptions exist here, and ASYNCIFY cannot wait across the JavaScript
# frames they put between calls: exceptions are caught only in the data readers (content/), which
# never wait for a frame; elsewhere a throw that nobody catches ends the program as natively.
target_compile_options(islehold_content PRIVATE -fexceptions)
set(ISLEHOLD_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(ISLEHOLD_WEB_PRELOAD "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/data@/content/data")
foreach(font ${ISLEHOLD_WEB_FONTS})
    list(APPEND ISLEHOLD_WEB_PRELOAD "SHELL:--preload-file ${font}@${font}")
endforeach()
target_link_options(islehold PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ENV','callMain','addRunDependency','removeRunDependency']"
    "SHELL:-s EXPORTED_FUNCTIONS=['_main','_islehold_web_persist']"
    # SDL's audio calls these JavaScript helpers of the runtime
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/WebLibraryFuncs.json
    -sINVOKE_RUN=0 -sENVIRONMENT=web -fexceptions
    ${ISLEHOLD_WEB_PRELOAD})
set_target_properties(islehold PROPERTIES SUFFIX ".js")
