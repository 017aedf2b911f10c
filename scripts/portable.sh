# Sourced by scripts/package and scripts/check-portable: the line between what the portable
# folder ships and what it takes from the system it runs on.
#
# Taken from the system, and only these: the C library (glibc) with its dynamic loader, and
# the display and graphics libraries that a Linux desktop without Qt has, as the baseline of
# scripts/baseline-root holds them (Debian 12's libc6, libx11-6, libx11-xcb1, libxcb1,
# libxkbcommon0, libwayland-client0, libegl1, libgl1 and what apt installs with them): Xlib and
# the core XCB library with their authorisation libraries, xkbcommon, Wayland's client library,
# the GLX and EGL dispatch libraries with libdrm and libgbm. What those load in turn (libbsd,
# libmd and libffi under them, the GPU drivers) comes from the system with them. Xcursor and
# Xrender are opened by Qt only where the system has them (the cursor theme), never linked.
# Everything else is in lib/: Qt, GPGME, GnuPG's libraries (dirmngr's GnuTLS and LDAP ones
# included), libqrencode, ICU, glib, fontconfig, freetype,
# the XCB extension and utility libraries, the C++ runtime, and the libraries a desktop has
# only once a Qt or GTK program brought them: libOpenGL (GLVND's OpenGL without GLX), Wayland's
# cursor and EGL window libraries.
VELMORA_SYSTEM_LIBS=(
    # glibc and the loader
    ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libmvec.so.1 libpthread.so.0 libdl.so.2 librt.so.1
    libresolv.so.2 libutil.so.1 libanl.so.1 'libnss_*'
    # display
    libX11.so.6 libX11-xcb.so.1 libxcb.so.1 libXau.so.6 libXdmcp.so.6 libxkbcommon.so.0
    libwayland-client.so.0
    # graphics
    libGL.so.1 libGLX.so.0 libGLdispatch.so.0 libEGL.so.1 libdrm.so.2 libgbm.so.1
)
# Loaded only by the libraries above, or opened by Qt where present, so from the system as well.
VELMORA_SYSTEM_DEPS=(libbsd.so.0 libmd.so.0 libffi.so.8 libwayland-server.so.0 'libGLX_*' 'libEGL_*' libglapi.so.0
    libXcursor.so.1 libXrender.so.1 libXfixes.so.3)
VELMORA_SYSTEM_DIRS=(/usr/lib/x86_64-linux-gnu/gconv/ /usr/lib/x86_64-linux-gnu/dri/)

# velmora_system_lib NAME: whether a library (by soname or file name) is the system's to provide.
velmora_system_lib() {
    local name=${1##*/} pattern dir
    for dir in "${VELMORA_SYSTEM_DIRS[@]}"; do
        [[ $1 == "$dir"* ]] && return 0
    done
    for pattern in "${VELMORA_SYSTEM_LIBS[@]}" "${VELMORA_SYSTEM_DEPS[@]}"; do
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        [[ $name == $pattern || $name == $pattern.* ]] && return 0
    done
    return 1
}

# The folder's name for this version.
velmora_portable_name() {
    echo "velmora-$1-linux-x86_64"
}
