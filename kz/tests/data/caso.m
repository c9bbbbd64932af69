function mpc = caso
mpc.version = '2';
mpc.baseMVA = 100;
