#!/usr/bin/perl
# Holds a package manager's lock as apt and dpkg take it, a write lock on the whole file through
# fcntl (flock's locks are another kind, which apt does not see): hold_package_lock.pl FILE SECONDS
# prints "held" once the lock is taken, then keeps it for SECONDS, or until it is ended.
# Perl, since every Debian has it before anything is installed.
use strict;
use warnings;
use Fcntl qw(F_SETLKW F_WRLCK SEEK_SET O_RDWR O_CREAT);

my ($file, $seconds) = @ARGV;
die "Usage: hold_package_lock.pl FILE SECONDS\n" unless defined $seconds;
sysopen(my $lock, $file, O_RDWR | O_CREAT, 0640) or die "Cannot open $file: $!\n";
# struct flock on x86_64: l_type and l_whence, padding, l_start and l_len, l_pid, padding.
my $whole_file = pack('s s x4 q q l x4', F_WRLCK, SEEK_SET, 0, 0, 0);
fcntl($lock, F_SETLKW, $whole_file) or die "Cannot lock $file: $!\n";
$| = 1;
print "held\n";
sleep $seconds;
