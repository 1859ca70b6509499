// The program looks its uniforms up by name at each use, seven times a frame. Emscripten's lookup
// turns the name's bytes into a new JavaScript string each time, and WebKit let that garbage pile
// up for minutes between collections. Here a name asked for before, at the same address and with
// the same bytes, of the same program, gets the answer Emscripten gave then, and nothing is made.
// Linking a program again forgets its answers, since its uniforms' locations may then change.
mergeInto(LibraryManager.library, {
  $emscriptenGetUniformLocation: LibraryManager.library.glGetUniformLocation,
  $emscriptenGetUniformLocation__deps: LibraryManager.library.glGetUniformLocation__deps || [],
  $emscriptenLinkProgram: LibraryManager.library.glLinkProgram,
  $emscriptenLinkProgram__deps: LibraryManager.library.glLinkProgram__deps || [],

  $uniformLookups: {
    // For each program's name, a Map from the address of a name asked for to
    // { program, bytes, location }: the program object asked of, the name's bytes with their
    // terminating zero, and Emscripten's answer. Made at the first use, since the library's
    // objects are written out as plain literals.
    byProgram: null,

    sameBytes: function(address, bytes) {
      for (var i = 0; i < bytes.length; ++i) {
        if (HEAPU8[address + i] !== bytes[i]) return false;
      }
      return true;
    },
  },

  glGetUniformLocation__deps: ['$GL', '$emscriptenGetUniformLocation', '$uniformLookups'],
  glGetUniformLocation: function(program, name) {
    if (!uniformLookups.byProgram) uniformLookups.byProgram = new Map();
    // A program deleted since has no object: Emscripten's lookup then reports the error.
    var programObject = GL.programs[program];
    var asked = uniformLookups.byProgram.get(program);
    var known = asked && asked.get(name);
    if (known && known.program === programObject && uniformLookups.sameBytes(name, known.bytes)) {
      return known.location;
    }
    var location = emscriptenGetUniformLocation(program, name);
    if (programObject) {
      if (!asked) {
        asked = new Map();
        uniformLookups.byProgram.set(program, asked);
      }
      var end = name;
      while (HEAPU8[end]) ++end;
      asked.set(name, { program: programObject, bytes: HEAPU8.slice(name, end + 1),
                        location: location });
    }
    return location;
  },

  glLinkProgram__deps: ['$emscriptenLinkProgram', '$uniformLookups'],
  glLinkProgram: function(program) {
    if (uniformLookups.byProgram) uniformLookups.byProgram.delete(program);
    emscriptenLinkProgram(program);
  },
});
